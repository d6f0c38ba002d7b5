// Reflective water: the reflection target looked up through the projective "TextureMatrix"
// (TechniqueReflect), or in screen space and rippled by time (Technique0), mixed with the
// water colour.
shared float4x4 ViewProjection;
shared float Time;
float4x4 World;
float4x4 WorldViewProjection;
float4x4 TextureMatrix;
float4 Diffuse = {0.2, 0.4, 0.6, 0.7};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture NormalMap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };

vertex WaterVS
%{
out vec4 vClip;
out vec4 vProj;
out vec2 vTex;
void main() {
  vec4 world = World * vec4(inPosition.xyz, 1.0);
  vClip = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vProj = TextureMatrix * world;
  gl_Position = vClip;
  vTex = inTexCoord0;
}
%}

fragment ReflectPS
%{
in vec4 vClip;
in vec4 vProj;
in vec2 vTex;
void main() {
  vec2 uv = vProj.xy / max(vProj.w, 1e-4);
  outColor = vec4(mix(Diffuse.rgb, texture(DiffuseMap, uv).rgb, 0.6), Diffuse.a);
}
%}

fragment WaterPS
%{
in vec4 vClip;
in vec4 vProj;
in vec2 vTex;
void main() {
  vec2 screen = vClip.xy / max(vClip.w, 1e-4) * vec2(0.5, -0.5) + 0.5;
  screen += 0.01 * vec2(sin(vTex.y * 40.0 + Time), cos(vTex.x * 40.0 + Time));
  vec4 reflection = texture(DiffuseMap, screen);
  outColor = vec4(mix(Diffuse.rgb, reflection.rgb, 0.5), Diffuse.a);
}
%}

technique Technique0
{
  pass P0
  {
    VertexShader = WaterVS; PixelShader = WaterPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}

technique TechniqueReflect
{
  pass P0
  {
    VertexShader = WaterVS; PixelShader = ReflectPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}

// Items of a stage-1 method are drawn with the stage-1 technique.
technique Technique1
{
  pass P0
  {
    VertexShader = WaterVS; PixelShader = WaterPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
  }
}
