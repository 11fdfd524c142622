// Start-up setting of the arithmetic: x87 extended precision, round to
// nearest, exceptions masked (faults are detected by the operations
// themselves and recorded, never trapped).
#ifndef VORAN_RUNTIME_ARITHMETIC_MODE_H_
#define VORAN_RUNTIME_ARITHMETIC_MODE_H_

namespace voran {

void setExtendedArithmetic();

}  // namespace voran

#endif  // VORAN_RUNTIME_ARITHMETIC_MODE_H_
