#version 450

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;

// Premultiplied.
layout(binding = 0) uniform sampler2D image;
layout(push_constant) uniform Overlay {
    vec2 first;
    vec2 last;
    float opacity;
};

void main() {
    colour = textureLod(image, uv, 0.0) * opacity;
}
