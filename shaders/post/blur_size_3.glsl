float uBlurSize=3.0;
