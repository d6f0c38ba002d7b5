/*
 * Builds both lookups by expanding TypeCodeList.h into switch cases, so a new row reaches both,
 * and a number listed twice fails to compile as a duplicate case.
 */
#include "DREV/base/TypeCode.h"

namespace DREV {

const char* TypeCodeDocName(uint32_t code) {
  switch (code) {
#define DREV_TYPECODE(name, number, docName, mapped) \
  case number:                                       \
    return docName;
#include "DREV/base/TypeCodeList.h"
#undef DREV_TYPECODE
  }
  return "unknown";
}

bool TypeCodeIsMapped(uint32_t code) {
  switch (code) {
#define DREV_TYPECODE(name, number, docName, mapped) \
  case number:                                       \
    return mapped;
#include "DREV/base/TypeCodeList.h"
#undef DREV_TYPECODE
  }
  return false;
}

}  // namespace DREV
