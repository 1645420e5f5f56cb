vec2 uDirection=vec2(0.0,1.0);
