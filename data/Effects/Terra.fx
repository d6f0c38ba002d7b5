// Terrain patches: dirt, grass and rock repeated over the ground and blended by the information
// map (blue rock, green grass, red dirt), lit by the sun's light and ambient colour. TechniqueC
// keeps only the side of a horizontal plane that ClipSide names (reflections). From FarStart to
// FarEnd (distance from the eye) each layer fades to its mean colour, which the far mip levels
// show anyway; TechniqueFar, for patches wholly beyond FarEnd, reads only the information map.
shared float4x4 ViewProjection;
shared float4 WorldEyePosition;
shared float4 LightDir = {0, 1, 0, 1};
shared float4 LightColor = {0.9, 0.9, 0.9, 1};
float4x4 World;
float4x4 WorldViewProjection;
float4 Ambient = {0.5, 0.5, 0.5, 1};
float ClipPlane = 0;
float ClipSide = 1;
float FarStart = 180;
float FarEnd = 260;
texture DirtLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture GrassLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture RockLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture InfoLayer { MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

common
%{
// The layers repeat this many times across the map.
const float kRepeats = 48.0;
// The weights of dirt, grass and rock (summing to 1) at a point.
vec3 Weights(vec2 vTex) {
  // u follows the rows (z) and v the columns (x); the information map lies as the height image
  // does, its first row at the far z edge, texel centres on the vertices.
  vec2 size = vec2(textureSize(InfoLayer, 0));
  vec2 infoUV = (vec2(vTex.y, 1.0 - vTex.x) * (size - 1.0) + 0.5) / size;
  vec3 w = texture(InfoLayer, infoUV).rgb;
  float total = w.r + w.g + w.b;
  // No information map (or an empty texel): plain dirt.
  if (total < 0.004) return vec3(1.0, 0.0, 0.0);
  return w / total;
}
vec4 Lit(vec3 ground, vec3 vNormal) {
  vec3 n = normalize(vNormal + vec3(0.0, 1e-5, 0.0));
  vec3 l = LightDir.xyz;
  float lit = dot(l, l) > 0.0 ? max(dot(n, normalize(l)), 0.0) : 1.0;
  return vec4(ground * clamp(Ambient.rgb + LightColor.rgb * lit, 0.0, 1.0), 1.0);
}
vec4 Ground(vec2 vTex, vec3 vNormal) {
  vec3 w = Weights(vTex);
  vec2 tiled = vec2(vTex.y, vTex.x) * kRepeats;
  vec3 ground = texture(DirtLayer, tiled).rgb * w.r + texture(GrassLayer, tiled).rgb * w.g +
                texture(RockLayer, tiled).rgb * w.b;
  return Lit(ground, vNormal);
}
// A layer's mean colour: its smallest mip level.
vec3 Mean(sampler2D layer) { return textureLod(layer, vec2(0.5), 16.0).rgb; }
%}

vertex TerraVS
%{
out vec2 vTex;
out vec3 vNormal;
out float vHeight;
out float vDistance;
flat out vec3 vDirtMean;
flat out vec3 vGrassMean;
flat out vec3 vRockMean;
void main() {
  vec4 world = World * vec4(inPosition.xyz, 1.0);
  gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0);
  vNormal = inNormal;
  vHeight = world.y;
  vTex = inTexCoord0;
  vDistance = length(world.xyz - WorldEyePosition.xyz);
  vDirtMean = Mean(DirtLayer);
  vGrassMean = Mean(GrassLayer);
  vRockMean = Mean(RockLayer);
}
%}

fragment TerraPS
%{
in vec2 vTex;
in vec3 vNormal;
in float vHeight;
in float vDistance;
flat in vec3 vDirtMean;
flat in vec3 vGrassMean;
flat in vec3 vRockMean;
void main() {
  vec3 w = Weights(vTex);
  vec2 tiled = vec2(vTex.y, vTex.x) * kRepeats;
  vec3 near = texture(DirtLayer, tiled).rgb * w.r + texture(GrassLayer, tiled).rgb * w.g +
              texture(RockLayer, tiled).rgb * w.b;
  vec3 far = vDirtMean * w.r + vGrassMean * w.g + vRockMean * w.b;
  outColor = Lit(mix(near, far, smoothstep(FarStart, FarEnd, vDistance)), vNormal);
}
%}

fragment TerraFarPS
%{
in vec2 vTex;
in vec3 vNormal;
in float vHeight;
in float vDistance;
flat in vec3 vDirtMean;
flat in vec3 vGrassMean;
flat in vec3 vRockMean;
void main() {
  vec3 w = Weights(vTex);
  outColor = Lit(vDirtMean * w.r + vGrassMean * w.g + vRockMean * w.b, vNormal);
}
%}

fragment TerraClipPS
%{
in vec2 vTex;
in vec3 vNormal;
in float vHeight;
in float vDistance;
flat in vec3 vDirtMean;
flat in vec3 vGrassMean;
flat in vec3 vRockMean;
void main() {
  if ((vHeight - ClipPlane) * ClipSide < 0.0) discard;
  outColor = Ground(vTex, vNormal);
}
%}

technique Technique0 { pass P0 { VertexShader = TerraVS; PixelShader = TerraPS; CullMode = None; } }
technique TechniqueFar { pass P0 { VertexShader = TerraVS; PixelShader = TerraFarPS; CullMode = None; } }
technique TechniqueC { pass P0 { VertexShader = TerraVS; PixelShader = TerraClipPS; CullMode = None; } }
