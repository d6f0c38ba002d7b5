// Quads from the sprite ring and the shared unit plane: HUD bars and blob shadows, additive
// beams, and effect sprites placed by their path matrix "Effect" and sized by "Scale" (camera
// facing for the basic and flash kinds, as placed for the free kind).
shared float4x4 ViewProjection;
shared float4x4 ViewInverse;
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Effect;
float4 Diffuse = {1, 1, 1, 1};
float Scale = 1;
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

vertex QuadVS
%{
out vec2 vTex;
out vec4 vColor;
void main() {
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vTex = inTexCoord0;
  vColor = inColor0;
}
%}

vertex FacingVS
%{
out vec2 vTex;
out vec4 vColor;
void main() {
  vec4 centre = World * (Effect * vec4(0.0, 0.0, 0.0, 1.0));
  float size = Scale * length(Effect[0].xyz);
  vec3 right = ViewInverse[0].xyz;
  vec3 up = ViewInverse[1].xyz;
  // The plane lies in x and z; its z = -0.5 edge is the top row of the texture.
  vec3 p = centre.xyz + (inPosition.x * right - inPosition.z * up) * size;
  gl_Position = ViewProjection * vec4(p, 1.0);
  vTex = inTexCoord0;
  vColor = inColor0;
}
%}

vertex FreeVS
%{
out vec2 vTex;
out vec4 vColor;
void main() {
  gl_Position = ViewProjection * (World * (Effect * vec4(inPosition.xyz * Scale, 1.0)));
  vTex = inTexCoord0;
  vColor = inColor0;
}
%}

fragment QuadPS
%{
in vec2 vTex;
in vec4 vColor;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse; }
%}

fragment TintPS
%{
in vec2 vTex;
in vec4 vColor;
void main() { outColor = texture(DiffuseMap, vTex) * Diffuse * vColor; }
%}

fragment ShadowPS
%{
in vec2 vTex;
in vec4 vColor;
void main() { outColor = vec4(0.0, 0.0, 0.0, texture(DiffuseMap, vTex).a * Diffuse.a); }
%}

technique TechniqueHUD
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = QuadPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false;
  }
}

technique Technique0
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = ShadowPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false; DepthBias = -0.0002;
  }
}

technique Technique1
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = QuadPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
    CullMode = None; ZWriteEnable = false;
  }
}

technique TechniqueADD
{
  pass P0
  {
    VertexShader = QuadVS; PixelShader = TintPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
    CullMode = None; ZWriteEnable = false;
  }
}

technique TechniqueBasic
{
  pass P0
  {
    VertexShader = FacingVS; PixelShader = TintPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false;
  }
}

technique TechniqueFlash
{
  pass P0
  {
    VertexShader = FacingVS; PixelShader = TintPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One;
    CullMode = None; ZWriteEnable = false;
  }
}

technique TechniqueFree
{
  pass P0
  {
    VertexShader = FreeVS; PixelShader = TintPS;
    AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    CullMode = None; ZWriteEnable = false;
  }
}
