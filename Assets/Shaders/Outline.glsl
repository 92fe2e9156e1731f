#version 330 core
// Outline: where the luminance of _MainTex steps by more than _Threshold across _Thickness
// pixels, _OutlineColor; transparent elsewhere.
#ifdef VERTEX
out vec2 vUV;
void main() {
    // One triangle over the whole target, its corners from the vertex id.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _OutlineColor;
uniform float _Thickness;
uniform float _Threshold;
in vec2 vUV;
out vec4 oColor;

float luminance(vec2 at) {
    return dot(texture(_MainTex, at).rgb, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec2 d = _Thickness / vec2(textureSize(_MainTex, 0));
    float gx = luminance(vUV + vec2(d.x, 0.0)) - luminance(vUV - vec2(d.x, 0.0));
    float gy = luminance(vUV + vec2(0.0, d.y)) - luminance(vUV - vec2(0.0, d.y));
    float edge = smoothstep(_Threshold, _Threshold * 2.0, length(vec2(gx, gy)));
    oColor = vec4(_OutlineColor.rgb, _OutlineColor.a * edge);
}
#endif
