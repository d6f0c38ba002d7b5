// The cloud layer, blended over the sky: the clouds texture "tex0" drifting with time, lit by
// the sun's colour by day and grey at night, where "tex1" adds a faint glint of the stars.
shared float4x4 ViewProjection;
shared float Time;
float4x4 View;
float4x4 Projection;
float4x4 mSkyBox;
float4 atm[11];
float4 sun_vec = {0, 1, 0, 0};
float4 sun_color = {1, 1, 1, 100};
float4 sun_vectan = {0, 1, 0, 0};
textureCUBE Environment { MinFilter = Linear; MagFilter = Linear; };
texture tex0 { MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
texture tex1 { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertex CloudVS
%{
out vec2 vTex;
out float vHeight;
void main() {
  gl_Position = mSkyBox * vec4(inPosition.xyz, 1.0);
  vec3 d = normalize(inPosition.xyz + vec3(0.0, 1e-5, 0.0));
  // Clouds on a flat layer overhead: the direction projected onto it.
  vTex = d.xz / max(d.y + 0.25, 0.05) * 0.5 + vec2(Time * 0.004, Time * 0.0015);
  vHeight = d.y;
}
%}

fragment CloudPS
%{
in vec2 vTex;
in float vHeight;
void main() {
  vec4 c = texture(tex0, vTex);
  float day = clamp(sun_color.a / 100.0, 0.0, 1.0);
  vec3 lit = mix(vec3(0.12, 0.12, 0.16), mix(vec3(1.0), sun_color.rgb, 0.35), day);
  vec3 glint = texture(tex1, vTex * 3.0).rgb * (1.0 - day) * 0.15;
  float a = c.a * smoothstep(0.0, 0.25, vHeight) * (0.35 + 0.5 * day);
  outColor = vec4(lit * c.r + glint, a);
}
%}

technique Technique0
{
  pass P0
  {
    VertexShader = CloudVS; PixelShader = CloudPS;
    ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
  }
}
