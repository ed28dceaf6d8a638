#version 100
precision mediump float;
varying lowp vec2 uv;
uniform sampler2D screenTexture;
uniform vec4 color; // %0.0, 0.0, 0.0, 1.0%
uniform vec2 centre; // %0.5,0.5%
uniform float size; // %10.0%
void main() {
    gl_FragColor = texture2D(screenTexture, uv) * color * size;
}
