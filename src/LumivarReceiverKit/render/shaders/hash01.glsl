// A value from 0 to 1 that depends on nothing but its arguments, so that noise made of it does not flicker.
float hash01(uvec2 p, uint i) {
    uint h = p.x * 0x8da6b343u ^ p.y * 0xd8163841u ^ i * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h) / 4294967296.0;
}
