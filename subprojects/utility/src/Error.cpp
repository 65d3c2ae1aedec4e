/*
 * Builds the message text carried by the library's exceptions. The base constructor opens the
 * message with the throwing function, each derived constructor adds one line describing the
 * failure through addLine, and append adds a line for a calling function. The C strings are joined
 * to std::string, so none of them may be null.
 */
#include "velta/utility/Error.h"

Error::Error(const char *function)
    : message_("Error was thrown by function: "), thrownBy_(function) {
  message_ += function;
  message_ += '\n';
}

// The first non-empty line also becomes the reason; later lines only extend the message. Since a
// derived constructor calls this once, its own text is the reason.
void Error::addLine(const std::string &line) {
  if (reason_.empty())
    reason_ = line;
  message_ += line;
  message_ += '\n';
}

// Extends the trace but leaves reason_ alone. An error from f with the line x, then append with g,
// reads "Error was thrown by function: f", "x", "Called from function: g", each on its own line.
void Error::append(const char *function) {
  message_ += "Called from function: ";
  message_ += function;
  message_ += '\n';
}

ErrorBrowsing::ErrorBrowsing(const char *function, const char *model, const char *type,
                             const char *string, const char *option)
    : Error(function) {
  // The leading std::string turns every + into string concatenation; two character pointers could
  // not be added.
  addLine(std::string("Model browsing error: Unsupported option ") + option + " for String " +
          string + " in model " + model + " of type " + type);
}

ErrorBrowsing::ErrorBrowsing(const char *function, const char *model, const char *type,
                             const char *object)
    : Error(function) {
  addLine(std::string("Model browsing error: Object ") + object + " not found in model " + model +
          " of type " + type);
}

ErrorConnectivity::ErrorConnectivity(const char *function, const char *vertex, const char *type,
                                     const char *port)
    : Error(function) {
  addLine(std::string("Flowsheet connectivity error: Impossible to attach port ") + port +
          " to Vertex " + vertex + " of type " + type);
}

ErrorConnectivity::ErrorConnectivity(const char *function, const char *subject,
                                     const char *message)
    : Error(function) {
  addLine(std::string("Flowsheet connectivity error: ") + subject + " " + message);
}

// The model is the last parameter but comes first in the text, before its type and the target
// type. All four are C strings, so the compiler does not notice swapped arguments.
ErrorDynamicCast::ErrorDynamicCast(const char *function, const char *type, const char *target,
                                   const char *model)
    : Error(function) {
  addLine(std::string("Dynamic cast error: Unsupported conversion of model ") + model +
          " of type: " + type + " to type: " + target);
}

ErrorInvalidCharacter::ErrorInvalidCharacter(const char *function, const char *field,
                                             const char *value)
    : Error(function) {
  addLine(std::string("Invalid characters error: Field ") + field +
          " contains invalid characters or does not begin with an alphabetic element: \"" +
          value + "\"");
}

ErrorObjectFactory::ErrorObjectFactory(const char *function, const char *type) : Error(function) {
  addLine(std::string("Object factory error: Unsupported type: ") + type);
}

ErrorRunTime::ErrorRunTime(const char *function, const char *message) : Error(function) {
  addLine(std::string("Generic Run-Time error: ") + message);
}

// Four C strings select this form and three the one below. Only this one names the model and
// starts with "Error type: ".
ErrorSmartEnum::ErrorSmartEnum(const char *function, const char *model, const char *what,
                               const char *value)
    : Error(function) {
  addLine(std::string("Error type: Smart enumerator error: Unrecognized ") + what + " in model " +
          model + ": " + value);
}

ErrorSmartEnum::ErrorSmartEnum(const char *function, const char *what, const char *value)
    : Error(function) {
  addLine(std::string("Smart enumerator error: Unrecognized ") + what + ": " + value);
}

ErrorNoComponent::ErrorNoComponent(const char *function, const char *name) : Error(function) {
  addLine(std::string("Non-existing component error: Component ") + name +
          " not found in component list");
}

ErrorScaler::ErrorScaler(const char *function, const char *message) : Error(function) {
  addLine(std::string("Error type: Scaler error") + message);
}
