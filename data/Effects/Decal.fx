// Marks laid on the ground (scorch marks, craters): the decal texture, offset and scaled by
// TextureOffset (u, v, scale), faded by ModelColor and blended over the terrain. The depth bias
// that pulls them toward the eye is set by the code that draws them.
shared float4x4 ViewProjection;
float4x4 World;
float4x4 WorldViewProjection;
float4 ModelColor = {1, 1, 1, 1};
float4 TextureOffset = {0, 0, 1, 0};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertex DecalVS
%{
out vec2 vTex;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0 * TextureOffset.z + TextureOffset.xy;
}
%}

fragment DecalPS
%{
in vec2 vTex;
void main() { outColor = texture(DiffuseMap, vTex) * ModelColor; }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = DecalVS; PixelShader = DecalPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ZWriteEnable = false; CullMode = None;
  }
}

// Items of a stage-1 method are drawn with the stage-1 technique.
technique Technique1
{
  pass P0
  {
    VertexShader = DecalVS; PixelShader = DecalPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    ZWriteEnable = false; DepthBias = -0.0001; SlopeScaleDepthBias = -1.0;
  }
}
