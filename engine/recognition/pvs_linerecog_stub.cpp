// Placeholder line recogniser: finishes every line at once with no characters.
// Replaced by the real line recognition.
#include "pvs_linerecog.h"

#include "pvs_error.h"

MO_INT32 pvs_linerecog(PVS_HANDLE *p) {
  if (p == nullptr) return PVS_ERROR(PVS_KIND_NULL, PVS_MOD_LINE);
  p->line.work.char_num = 0;
  p->line.state = 0;
  return 0;
}
