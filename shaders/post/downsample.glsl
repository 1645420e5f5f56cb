#version 410
uniform vec2 uResolution;
uniform sampler2D uImages[1];
out vec4 outColor0;
void main(){
  // Unfiltered 2x2 box under this pixel's footprint; an odd last source row/column is dropped.
  ivec2 b=ivec2(gl_FragCoord.xy)*2;
  outColor0=0.25*(texelFetch(uImages[0],b,0)+texelFetch(uImages[0],b+ivec2(1,0),0)
                 +texelFetch(uImages[0],b+ivec2(0,1),0)+texelFetch(uImages[0],b+ivec2(1,1),0));
}
