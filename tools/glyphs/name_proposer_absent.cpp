// The studio where the build has no text recogniser (the Windows build).
#include "name_proposer.h"

namespace kelvane::studio {

struct NameProposer::State {};

NameProposer::NameProposer() = default;
NameProposer::~NameProposer() = default;

bool NameProposer::Available() {
    return false;
}

bool NameProposer::Propose(const engine::CaptureBuffer&, const QString&, const QStringList&,
                           std::vector<ProposedName>& proposals, QString& error) {
    proposals.clear();
    error = QStringLiteral("labelling needs the Linux build: this one has no text recogniser");
    return false;
}

}  // namespace kelvane::studio
