#version 330 core
// Textured, vertex-coloured triangles: the field, sprites, trails, particles and the UI.
#ifdef VERTEX
uniform mat4 uViewProjection;
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D uTexture;
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec4 c = texture(uTexture, vUV) * vColor;
    // Cut-out edges of sprites leave no square of depth behind.
    if (c.a < 0.02) discard;
    oColor = c;
}
#endif
