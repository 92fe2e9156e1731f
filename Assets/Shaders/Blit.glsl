#version 330 core
// Copies a texture over the viewport.
#ifdef VERTEX
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D uTexture;
in vec2 vUV;
out vec4 oColor;
void main() { oColor = texture(uTexture, vUV); }
#endif
