#include "Connection.h"

namespace Jov::Connect {

std::string Connection::WithoutLineEnd(std::string reply) {
    if (!reply.empty() && reply.back() == '\n') {
        reply.pop_back();
        if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    }
    return reply;
}

std::string Connection::Execute(const std::string& request) {
    if (request.empty()) return {};
    std::lock_guard lock(mutex_);
    // A new request is answered by the next reply: whatever came before it
    // (a late answer, the rest of a long reply) belongs to an earlier one.
    // Receive keeps it, since it waits for a further answer.
    transport_->DiscardPending();
    // A failed write is not reported: the reply then comes back empty.
    transport_->Write(request.data(), request.size());
    return WithoutLineEnd(transport_->ReadReply());
}

std::string Connection::Receive() {
    std::lock_guard lock(mutex_);
    return WithoutLineEnd(transport_->ReadReply());
}

bool Connection::WriteData(const void* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    return transport_->Write(data, size);
}

}  // namespace Jov::Connect
