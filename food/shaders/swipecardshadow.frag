// SPDX-License-Identifier: MIT
// A swipe card's glow and drop shadow in one pass. Both are the card's rounded rectangle
// (`cardSize`, `radius`, in item units, placed at `cardOrigin` inside this quad) faded out
// linearly over half their `blur` beyond its edge: the glow centred on the card, the drop
// shadow moved down by `dropOffsetY`. The glow lies over the drop shadow; colours are
// premultiplied by their opacities here.
#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 quadSize;
    vec2 cardOrigin;
    vec2 cardSize;
    float radius;
    vec4 glowColor;
    float glowOpacity;
    float glowBlur;
    vec4 dropColor;
    float dropOpacity;
    float dropBlur;
    float dropOffsetY;
};

float roundedDistance(vec2 p, vec2 origin)
{
    vec2 half_ = 0.5 * cardSize;
    vec2 q = abs(p - origin - half_) - (half_ - vec2(radius));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

float falloff(float distance, float blur)
{
    return clamp(1.0 - distance / max(0.5 * blur, 0.5), 0.0, 1.0);
}

void main()
{
    vec2 p = qt_TexCoord0 * quadSize;
    float glow = glowOpacity * falloff(roundedDistance(p, cardOrigin), glowBlur);
    float drop = dropOpacity * falloff(roundedDistance(p, cardOrigin + vec2(0.0, dropOffsetY)), dropBlur);
    vec3 colour = glowColor.rgb * glow + dropColor.rgb * drop * (1.0 - glow);
    float alpha = glow + drop * (1.0 - glow);
    fragColor = vec4(colour, alpha) * qt_Opacity;
}
