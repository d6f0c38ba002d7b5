// The star layer of the sky: the environment cube map along the view direction, faded in by
// "NightFactor" as the sun goes down.
shared float4x4 ViewProjection;
float4x4 View;
float4x4 Projection;
float4x4 mSkyBox;
float4 atm[11];
float4 sun_vec = {0, 1, 0, 0};
float4 sun_color = {1, 1, 1, 100};
float4 sun_vectan = {0, 1, 0, 0};
float NightFactor = 0;
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };

vertex CubeVS
%{
out vec3 vDir;
void main() {
  gl_Position = mSkyBox * vec4(inPosition.xyz, 1.0);
  vDir = inPosition.xyz;
}
%}

fragment CubePS
%{
in vec3 vDir;
void main() { outColor = vec4(texture(Environment, vDir).rgb * NightFactor, 1.0); }
%}

technique Technique0
{
  pass P0
  {
    VertexShader = CubeVS; PixelShader = CubePS;
    ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false;
  }
}
