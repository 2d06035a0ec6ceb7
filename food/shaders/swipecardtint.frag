// SPDX-License-Identifier: MIT
// A swipe card's face in one pass: the drag's brightness (a mix towards white, or black when
// negative, by its size), then its saturation (a mix from the colour's luminance, 1 keeps the
// colour, 0 is grey), then the card's rounded corners (`radius` in item units over an item of
// `size`, one unit of smoothing). The source is premultiplied and the result too.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float brightness;
    float saturation;
    float radius;
    vec2 size;
};

layout(binding = 1) uniform sampler2D source;

float roundedCoverage(vec2 uv)
{
    vec2 p = (uv - 0.5) * size;
    vec2 q = abs(p) - (0.5 * size - vec2(radius));
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    return clamp(0.5 - distance, 0.0, 1.0);
}

void main()
{
    vec4 base = texture(source, qt_TexCoord0);
    vec3 rgb = base.rgb / max(1.0 / 256.0, base.a);
    rgb = mix(rgb, vec3(step(0.0, brightness)), abs(brightness));
    float luminance = dot(rgb, vec3(0.2125, 0.7154, 0.0721));
    rgb = mix(vec3(luminance), rgb, saturation);
    float alpha = base.a * roundedCoverage(qt_TexCoord0);
    fragColor = vec4(rgb * alpha, alpha) * qt_Opacity;
}
