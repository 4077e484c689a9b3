// Specialised nodes for the hot paths of scripts: integer operations and
// assignments whose operands are plain variables or constants are fused into
// one node, saving a virtual call per operand.
#pragma once

#include "uPasExprNodes.h"

namespace dd::pascal {

// An integer operation (arithmetic, bitwise or comparison) of type `type`.
TExprPtr MakeIntBinary(TOp op, const TType *type, TExprPtr a, TExprPtr b);

// target := value for an ordinal target; nullptr when `target` is not a
// plain variable (the caller then builds a general assignment).
TStmtPtr MakeOrdinalSlotAssign(TExprPtr &target, TExprPtr &value);

} // namespace dd::pascal
