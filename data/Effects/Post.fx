// Full-screen passes between the post-process buffers. The quad comes in clip space with its
// texture coordinates (v = 0 the top row).
float FrameTime;
float4 QuadScreenSize;
float2 DestScreenSize;
float4 vOffset01;
float4 vOffset02;
texture Source0 { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
texture Source1 { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
texture Source2 { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
texture Source3 { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

vertex ScreenVS
%{
out vec2 vTex;
void main() {
  gl_Position = vec4(inPosition.xy, inPosition.z, 1.0);
  vTex = inTexCoord0;
}
%}

fragment DisplayPS
%{
in vec2 vTex;
void main() { outColor = vec4(texture(Source0, vTex).rgb, 1.0); }
%}

fragment MonoChromePS
%{
in vec2 vTex;
void main() {
  float grey = dot(texture(Source0, vTex).rgb, vec3(0.299, 0.587, 0.114));
  outColor = vec4(grey, grey, grey, 1.0);
}
%}

fragment GlarePS
%{
in vec2 vTex;
void main() {
  vec4 c = texture(Source0, vTex + vOffset01.xy) + texture(Source1, vTex + vOffset01.zw) +
           texture(Source2, vTex + vOffset02.xy) + texture(Source3, vTex + vOffset02.zw);
  outColor = c * 0.25;
}
%}

fragment AddPS
%{
in vec2 vTex;
void main() { outColor = vec4(texture(Source0, vTex).rgb + texture(Source1, vTex).rgb * 0.5, 1.0); }
%}

fragment ShadowPS
%{
in vec2 vTex;
void main() { outColor = vec4(0.0, 0.0, 0.0, 0.4); }
%}

technique Display { pass P0 { VertexShader = ScreenVS; PixelShader = DisplayPS; ZEnable = false; CullMode = None; } }
technique MonoChrome { pass P0 { VertexShader = ScreenVS; PixelShader = MonoChromePS; ZEnable = false; CullMode = None; } }
technique GlareBlur { pass P0 { VertexShader = ScreenVS; PixelShader = GlarePS; ZEnable = false; CullMode = None; } }
technique Glow { pass P0 { VertexShader = ScreenVS; PixelShader = AddPS; ZEnable = false; CullMode = None; } }

// Darkens where the shadow volumes moved the stencil away from its cleared value.
technique RenderShadow
{
  pass P0
  {
    VertexShader = ScreenVS; PixelShader = ShadowPS;
    ZEnable = false; ZWriteEnable = false; CullMode = None;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    StencilEnable = true; StencilFunc = NotEqual; StencilRef = 128; StencilMask = 255;
    StencilFail = Keep; StencilZFail = Keep; StencilPass = Keep;
  }
}
