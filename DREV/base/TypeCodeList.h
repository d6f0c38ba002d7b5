// The one list of type codes: (enum name, number, name in component documents, recorded by a
// mapped stream). Expanded by TypeCode.h into the TypeCode enum and by TypeCode.cpp into the
// lookups. The numbers are stored in files and packed in buffers: never renumber.
// The columns differ on purpose: documents have always named only the types a component's
// named function takes ("unknown" for the rest), and a mapped stream records only the leaf
// types of the members it maps (int, char, colour and the records are not among them).
// No include guard: every includer defines DREV_TYPECODE first.
DREV_TYPECODE(NONE, 0, "unknown", false)
DREV_TYPECODE(UINT, 100, "uint", true)
DREV_TYPECODE(INT, 101, "int", false)
DREV_TYPECODE(FLOAT, 102, "float", true)
DREV_TYPECODE(DOUBLE, 103, "double", true)
DREV_TYPECODE(BYTE, 104, "byte", true)
DREV_TYPECODE(BOOL, 105, "bool", true)
DREV_TYPECODE(STRING, 106, "string", true)
DREV_TYPECODE(COG, 107, "cog", false)
DREV_TYPECODE(VECTOR, 108, "vector", true)
DREV_TYPECODE(QUAT, 109, "quat", true)
DREV_TYPECODE(COLOR, 110, "unknown", false)
DREV_TYPECODE(CHAR, 113, "unknown", false)
DREV_TYPECODE(CONFIG, 200, "unknown", false)
DREV_TYPECODE(COMP, 201, "unknown", false)
DREV_TYPECODE(COLLISION, 215, "CollisionData", false)
