#version 410
out vec4 c;
uniform vec2 uResolution;
uniform sampler2D uImages[1];
