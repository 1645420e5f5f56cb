#version 410
uniform vec2 uResolution;
uniform sampler2D uImages[1];
uniform float uSeconds;
uniform float uSharpDist;
uniform float uSharpRange;
uniform float uBlurFalloff;
uniform float uMaxBlur;
out vec4 c;
// Blur diameter in pixels for a distance along the ray: 0 inside the sharp zone, growing linearly
// over uBlurFalloff and capped at uMaxBlur. A falloff of 0 (never set by the show) would divide
// 0 by 0 inside the zone; the floor on the divisor turns it into the sharp step it stands for.
float d(float z){
  return uMaxBlur*min(1.0,max(0.0,abs(z-uSharpDist)-uSharpRange)/max(uBlurFalloff,1e-6));
}
// Per-pixel, per-sample, per-frame jitter in [0,1).
float e(vec2 p){
  p=fract(p*vec2(5.3987,5.4421));
  p+=dot(p.yx,p.xy+vec2(21.5351,14.3137));
  return fract(p.x*p.y*95.4307);
}
// Gathers 16 stratified samples over a segment of b pixels centred on g along h (one pixel
// along the gather direction). A sample nearer than the centre is re-taken at that nearer
// surface's own diameter, so sharp foreground does not bleed into blurred background.
vec3 f(float z0,float b,vec2 g,vec2 h){
  vec3 s=vec3(0.0);
  for(int i=0;i<16;i++){
    float n=e(g+(float(i)+uSeconds));
    float r=(float(i)+n-0.5)/15.0-0.5;
    vec4 t=texture(uImages[0],g+r*b*h);
    if(t.w<z0)t=texture(uImages[0],g+r*d(t.w)*h);
    s+=t.rgb;
  }
  return max(s/16.0,0.0);
}
