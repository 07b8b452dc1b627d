#include "platform/classes/persistent.h"

const TClassInfo& TPersistent::StaticClass() {
  static const TClassInfo info{"TPersistent", &TObject::StaticClass(), {}, {}};
  return info;
}

const TClassInfo& TFiler::StaticClass() {
  static const TClassInfo info{"TFiler", &TObject::StaticClass(), {}, {}};
  return info;
}

const TClassInfo& TReader::StaticClass() {
  static const TClassInfo info{"TReader", &TFiler::StaticClass(), {}, {}};
  return info;
}

const TClassInfo& TWriter::StaticClass() {
  static const TClassInfo info{"TWriter", &TFiler::StaticClass(), {}, {}};
  return info;
}
