// Skinned characters: each vertex blended by up to four bones of the shared palette, then lit
// and textured as "Basic" draws rigid models. Bone indices past the palette read its last entry.
shared float4x4 ViewProjection;
shared float4 LightDir = {0, 1, 0, 1};
shared float4 LightColor = {0.6, 0.6, 0.6, 1};
shared float4 Ambient = {0.4, 0.4, 0.4, 0};
float4x4 World;
float4x4 WorldViewProjection;
float4x4 Bones[30];
float4 Diffuse = {1, 1, 1, 1};
float4 ModelColor = {1, 1, 1, 1};
texture DiffuseMap { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };

common
%{
mat4 Bone(float index) { return Bones[min(int(index), 29)]; }
%}

vertex SkinVS
%{
out vec2 vTex;
out vec3 vNormal;
void main() {
  vec4 p = vec4(inPosition.xyz, 1.0);
  vec4 skinned = vec4(0.0);
  vec3 normal = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    mat4 b = Bone(inBlendIndices[i]);
    skinned += inBlendWeight[i] * (b * p);
    normal += inBlendWeight[i] * (b * vec4(inNormal, 0.0)).xyz;
  }
  gl_Position = WorldViewProjection * vec4(skinned.xyz, 1.0);
  vNormal = (World * vec4(normal, 0.0)).xyz;
  vTex = inTexCoord0;
}
%}

fragment SkinPS
%{
in vec2 vTex;
in vec3 vNormal;
void main() {
  vec3 n = normalize(vNormal + vec3(0.0, 1e-5, 0.0));
  vec3 l = normalize(LightDir.xyz + vec3(0.0, 1e-5, 0.0));
  vec3 light = Ambient.rgb + LightColor.rgb * max(dot(n, l), 0.0);
  vec4 c = texture(DiffuseMap, vTex) * Diffuse * ModelColor;
  outColor = vec4(c.rgb * light, c.a);
}
%}

technique Technique0 { pass P0 { VertexShader = SkinVS; PixelShader = SkinPS; } }
technique Technique1 { pass P0 { VertexShader = SkinVS; PixelShader = SkinPS; } }
