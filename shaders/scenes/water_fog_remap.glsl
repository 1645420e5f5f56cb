float FogRemap(float fog){return quad(fog);}
