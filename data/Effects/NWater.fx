// Water whose scrolling bump map "WBumpMap" bends the projective lookup ("Mprojtex") into the
// reflection target "ReflectMap" by "WaveScale".
shared float4x4 ViewProjection;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Mprojtex;
float WaveScale = 0.045;
float4 Diffuse = {0.2, 0.4, 0.6, 0.7};
texture WBumpMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture ReflectMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertex NWaterVS
%{
out vec4 vProj;
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vProj = Mprojtex * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
}
%}

fragment NWaterPS
%{
in vec4 vProj;
in vec2 vTex;
void main() {
  vec3 n = texture(WBumpMap, vTex * 8.0 + vec2(Time * 0.02, Time * 0.01)).xyz * 2.0 - 1.0;
  vec2 uv = vProj.xy / max(vProj.w, 1e-4) + n.xy * WaveScale;
  outColor = vec4(mix(Diffuse.rgb, texture(ReflectMap, uv).rgb, 0.5), Diffuse.a);
}
%}

technique Technique0
{
  pass P0
  {
    VertexShader = NWaterVS; PixelShader = NWaterPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}

// Items of a stage-1 method are drawn with the stage-1 technique.
technique Technique1
{
  pass P0
  {
    VertexShader = NWaterVS; PixelShader = NWaterPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}
