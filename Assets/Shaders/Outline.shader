// Outline: edges of the colour in _MainTex (luminance steps over _Thickness pixels) drawn in
// _OutlineColor, transparent elsewhere.
#pass Outline
#vertex
#version 330 core
out vec2 uv;
void main() {
    // One triangle over the whole target, its corners from the vertex id.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
#fragment
#version 330 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _OutlineColor;
uniform float _Thickness;
uniform float _Threshold;

float luminance(vec2 at) {
    return dot(texture(_MainTex, at).rgb, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec2 step = _Thickness / vec2(textureSize(_MainTex, 0));
    float gx = luminance(uv + vec2(step.x, 0.0)) - luminance(uv - vec2(step.x, 0.0));
    float gy = luminance(uv + vec2(0.0, step.y)) - luminance(uv - vec2(0.0, step.y));
    float edge = smoothstep(_Threshold, _Threshold * 2.0, length(vec2(gx, gy)));
    fragColor = vec4(_OutlineColor.rgb, _OutlineColor.a * edge);
}
