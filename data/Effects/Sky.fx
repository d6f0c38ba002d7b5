// The sky dome: its gradient texture times the colour of the time of day.
shared float4x4 ViewProjection;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Clamp; };

vertex SkyVS
%{
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
}
%}

fragment SkyPS
%{
in vec2 vTex;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = SkyVS; PixelShader = SkyPS;
    ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  }
}
