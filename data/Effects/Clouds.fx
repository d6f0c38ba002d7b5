// The cloud layer: its texture drifting with time, blended over the sky.
shared float4x4 ViewProjection;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {1, 1, 1, 1};
float4 Param = {0.01, 0.004, 0, 0};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertex CloudVS
%{
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0 + Param.xy * Time;
}
%}

fragment CloudPS
%{
in vec2 vTex;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = CloudVS; PixelShader = CloudPS;
    ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  }
}
