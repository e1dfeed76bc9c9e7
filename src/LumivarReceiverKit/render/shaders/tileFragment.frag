#version 450

#include "stream.glsl"

void main() {
    float light;
    vec2 at = place(light);
    colour = lit(picture(at, vec2(0.0), vec2(1.0)), light);
}
