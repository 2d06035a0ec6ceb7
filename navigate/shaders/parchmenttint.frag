// SPDX-License-Identifier: MIT
// The paper tint over the map: the map's colour multiplied by the tint, mixed in at `strength`
// (the multiply blend mode at that opacity). Premultiplied colours multiply the same way.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 tint;
    float strength;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 base = texture(source, qt_TexCoord0);
    vec3 multiplied = base.rgb * tint.rgb;
    fragColor = vec4(mix(base.rgb, multiplied, strength), base.a) * qt_Opacity;
}
