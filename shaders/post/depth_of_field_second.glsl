void main(){
  vec2 g=gl_FragCoord.xy/uResolution;
  float z0=texelFetch(uImages[0],ivec2(gl_FragCoord.xy),0).w;
  float b=d(z0);
  // The two diagonals, 60 degrees either side of the first pass's vertical gather.
  c=vec4(min(f(z0,b,g,vec2(.866,.5)/uResolution),f(z0,b,g,vec2(-.866,.5)/uResolution)),z0);
}
