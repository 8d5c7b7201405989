// Corvane's own module instance: recorded by the entry point at process attach, the
// module whose resources the service resources and the browse objects open.
#ifndef CORVANE_INSTANCE_H
#define CORVANE_INSTANCE_H

void servicesRecordInstance(void* instance);
// The recorded handle; null before process attach.
void* servicesGetInstance();

#endif
