// Water with a scrolling normal map bending the reflection.
shared float4x4 ViewProjection;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4 Diffuse = {0.2, 0.4, 0.6, 0.7};
texture NormalMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture EffectMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertex NWaterVS
%{
out vec4 vClip;
out vec2 vTex;
void main() {
  vClip = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  gl_Position = vClip;
  vTex = inTexCoord0;
}
%}

fragment NWaterPS
%{
in vec4 vClip;
in vec2 vTex;
void main() {
  vec3 n = texture(NormalMap, vTex * 8.0 + vec2(Time * 0.02, Time * 0.01)).xyz * 2.0 - 1.0;
  vec2 screen = vClip.xy / max(vClip.w, 1e-4) * vec2(0.5, -0.5) + 0.5 + n.xy * 0.02;
  outColor = vec4(mix(Diffuse.rgb, texture(EffectMap, screen).rgb, 0.5), Diffuse.a);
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
