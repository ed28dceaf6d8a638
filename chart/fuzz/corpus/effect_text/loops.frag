#version 100
precision mediump float;
#define N 64
varying lowp vec2 uv;
uniform sampler2D screenTexture;
float f(float x) { float s = 0.0; for (int j = 0; j < 8; j++) s += x; return s; }
void main() {
    vec4 c = vec4(0.0);
    for (float x = 0.0; x < 128.0; x += 1.0) {
        for (int i = 0; i < N; i++) { if (i > 3) break; c.r += f(x); }
    }
    int k = 0;
    while (k < 3) { k++; }
    gl_FragColor = c;
}
