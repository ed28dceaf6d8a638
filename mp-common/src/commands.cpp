// Every member of the command codecs is compiled with the library, not first in a user.
#include "mp-common/commands.h"

namespace tarvo_mp_common {

template struct Wire<ClientCommand>;
template struct Wire<ServerCommand>;
template struct Wire<Message>;

}  // namespace tarvo_mp_common
