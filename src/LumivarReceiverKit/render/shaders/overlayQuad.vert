#version 450

// Fills the viewport with a strip of four vertices, which show the part of the image from `first` to `last`. Both clip
// space and uv grow downwards.
layout(location = 0) out vec2 uv;

layout(push_constant) uniform Overlay {
    vec2 first;
    vec2 last;
    float opacity;
};

void main() {
    const vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
    uv = mix(first, last, corner);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
