// Saves one of two records of about 1 MB, alternately, into the folder given as its
// argument until it is killed. The kill test checks that data.json always holds one of
// them whole. The records depend only on `which`, so the test builds the same two.
#include <cstdio>
#include <string>

#include "service/data/data.h"
#include "save_loop_records.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const tarvo::data::Data records[2] = {save_loop::record(0), save_loop::record(1)};
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (unsigned i = 0;; ++i) {
    auto r = tarvo::data::write_data_file(argv[1], records[i % 2]);
    if (!r) {
      std::fprintf(stderr, "save failed: %s\n", r.error().one_line().c_str());
      return 1;
    }
  }
}
