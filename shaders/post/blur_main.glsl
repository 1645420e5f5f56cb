// 7-tap kernel; the weights sum to 1 so a flat image stays flat.
const float e[7]=float[7](0.0205,.0855,.232,.324,.232,.0855,.0205);
void main(){
  vec2 f=gl_FragCoord.xy/uResolution;
  // Tap step in texture space; the reflection variants widen it by the surface's blur amount,
  // which rides in the source alpha, so an alpha of 0 collapses all taps onto the pixel.
  vec2 a=uDirection/uResolution*uBlurSize
#ifdef uUseAlpha
    *texture(uImages[0],f).w
#endif
    ;
  vec2 p=f-3.0*a;
  c=vec4(0.0);
  for(int d=0;d<7;d++){
    c+=texture(uImages[0],p)*e[d];
    p+=a;
  }
}
