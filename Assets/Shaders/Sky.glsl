#version 330 core
// A sky behind everything: from the horizon colour up to the zenith colour, by view direction.
#ifdef VERTEX
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vDirection = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 uZenith;
uniform vec4 uHorizon;
uniform vec4 uGround;
in vec3 vDirection;
out vec4 oColor;
void main() {
    float h = normalize(vDirection).y;
    oColor = h >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(h, 0.0, 1.0), 0.6)) : uGround;
}
#endif
