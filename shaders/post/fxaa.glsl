#version 410
uniform vec2 uResolution;
uniform sampler2D uImages[1];
out vec4 z;
// Luma straight from RGB: the graded image keeps alpha 1, so nothing is stored there.
float aa(vec3 c){return dot(c,vec3(.299,.587,.114));}
#define bb(p) texture(uImages[0],p)
#define cc(p) aa(bb(p).rgb)
#define dd(p,o) cc((p)+(o)*r)
// One search step of length l: an end is done once its luma differs enough from the pair
// average; each end not yet done moves on by l.
#define ee(l) dn=abs(en)>=threshold;dp=abs(eq)>=threshold;if(!dn)n-=s*(l);if(!dp)q+=s*(l);
// Re-reads the ends the last step moved, relative to the local pair average.
#define ff if(!dn)en=cc(n)-hp;if(!dp)eq=cc(q)-hp;
void main(){
  vec2 r=1.0/uResolution;
  vec2 p=gl_FragCoord.xy/uResolution;
  vec4 o=bb(p);
  float M=aa(o.rgb);
  float S=dd(p,vec2(0.0,1.0));
  float E=dd(p,vec2(1.0,0.0));
  float N=dd(p,vec2(0.0,-1.0));
  float W=dd(p,vec2(-1.0,0.0));
  float mx=max(max(N,W),max(E,max(S,M)));
  float range=mx-min(min(N,W),min(E,min(S,M)));
  // Low-contrast pixels pass through; this also keeps the division by range below away from 0.
  if(range<max(.0833,mx*.166)){z=o;return;}
  float NW=dd(p,vec2(-1.0,-1.0));
  float SE=dd(p,vec2(1.0,1.0));
  float NE=dd(p,vec2(1.0,-1.0));
  float SW=dd(p,vec2(-1.0,1.0));
  float NS=N+S;
  float WE=W+E;
  float NESE=NE+SE;
  float NWSW=NW+SW;
  float horizontal=abs(-2.0*W+NWSW)+2.0*abs(-2.0*M+NS)+abs(-2.0*E+NESE);
  float vertical=abs(-2.0*S+SW+SE)+2.0*abs(-2.0*M+WE)+abs(-2.0*N+NW+NE);
  bool hz=horizontal>=vertical;
  float cs=hz?r.y:r.x;
  if(!hz){N=W;S=E;}
  float gN=N-M;
  float gS=S-M;
  float big=max(abs(gN),abs(gS));
  float contrast=clamp(abs((2.0*(NS+WE)+NWSW+NESE)*(1.0/12.0)-M)/range,0.0,1.0);
  float pair;
  if(abs(gS)<abs(gN)){cs=-cs;pair=N+M;}else{pair=S+M;}
  float hp=pair*0.5;
  vec2 b=p;
  if(hz)b.y+=0.5*cs;else b.x+=0.5*cs;
  vec2 s=hz?vec2(r.x,0.0):vec2(0.0,r.y);
  vec2 n=b-s;
  vec2 q=b+s;
  float blend=(3.0-2.0*contrast)*(contrast*contrast);
  float en=cc(n)-hp;
  float eq=cc(q)-hp;
  float threshold=big*0.25;
  float co=M-hp;
  // Steps of 1.5, 2, 4 and 12 after the first read; an end still not found after the last
  // step stays there, 20.5 steps out, unread.
  bool dn,dp;
  ee(1.5)
  if(!dn||!dp){
    ff
    ee(2.0)
    if(!dn||!dp){
      ff
      ee(4.0)
      if(!dn||!dp){
        ff
        ee(12.0)
      }
    }
  }
  float distN=hz?p.x-n.x:p.y-n.y;
  float distP=hz?q.x-p.x:q.y-p.y;
  bool nearN=distN<distP;
  bool good=((nearN?en:eq)<0.0)!=(co<0.0);
  float span=good?0.5-min(distN,distP)/(distN+distP):0.0;
  float subpixel=blend*blend*0.75;
  float offset=max(span,subpixel);
  if(hz)p.y+=offset*cs;else p.x+=offset*cs;
  z=bb(p);
}
