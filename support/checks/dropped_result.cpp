// Compiled at configure time, twice: as it stands it must compile, and with
// TARVO_DROP_RESULT it must not, because a Result that nobody looks at is a failure that
// nobody handles.
#include "support/error.h"

support::Result<int> parse_count(int raw) {
  if (raw < 0) return support::fail("negative count", support::ErrorKind::InvalidInput);
  return raw;
}

support::Result<void> store(int raw) {
  const int count = TRY(parse_count(raw));
  return count > 100 ? support::fail("too many") : support::Result<void>();
}

int use(int raw) {
#ifdef TARVO_DROP_RESULT
  store(raw);
  return raw;
#else
  return store(raw) ? raw : 0;
#endif
}
