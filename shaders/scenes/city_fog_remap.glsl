float FogRemap(float fog){return fog;}
