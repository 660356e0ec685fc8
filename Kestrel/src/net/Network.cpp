#include "Kestrel/src/net/Network.h"

namespace kestrel {

Network* Network::instance() {
    static Network network;
    return &network;
}

}  // namespace kestrel
