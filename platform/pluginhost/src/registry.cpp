/*
 * Keeps the process-wide table of what plug-ins register, and answers the host's lookups from it.
 * The registration services copy each definition, under the table's mutex, into PluginClass and
 * PluginMethod records, logging and skipping entries they cannot use. For a new class they also
 * define a framework class whose construction and destruction hooks call into the plug-in. The
 * plug-in's definition gets the instance data offset and one token per event written back into it.
 * Lookups by name, by class record, by declaration and by token take the same mutex, and nothing
 * shown here removes a record, so the pointers they return stay valid.
 */
#include "registry.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "framework/system.h"
#include "pluginhost/call_frame.h"
#include "pluginhost/events.h"
#include "pluginhost/handles.h"
#include "services.h"

namespace pluginhost {
namespace {

struct Registry {
  std::mutex mutex;
  std::deque<std::unique_ptr<PluginClass>> classes;  // extensions too; never freed
  std::map<std::string, PluginClass*> by_name;       // normal names
  std::map<std::string, std::vector<PluginClass*>> extensions;
  std::map<const framework::ClassRecord*, PluginClass*> by_record;
  // A deque, because push_back leaves references to earlier elements valid, and find_global_method
  // hands out pointers into it.
  std::deque<PluginMethod> globals;
  // Addresses of registered PluginEvent objects, so a word a plug-in passes back can be checked
  // before it is treated as one.
  std::set<REALword> tokens;
  double version = 2013.03;
};

Registry& table() {
  // Allocated and never deleted, so no destructor runs on it at exit.
  static Registry* r = new Registry;  // plug-ins keep pointers into it to the end
  return *r;
}

void Log(const std::string& line) { framework::System::DebugLog(framework::String(line)); }

std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

template <typename Property>
void ReadProperties(const Property* table, REALsword count, const std::string& owner, std::vector<PluginProperty>& out,
                    REALword data_size) {
  // A null table or a count of zero or less registers no properties.
  if (table == nullptr || count <= 0) return;
  for (REALsword i = 0; i < count; ++i) {
    const Property& p = table[i];
    PluginProperty property;
    property.name = Text(p.name);
    property.type_name = Text(p.type);
    property.kind = kind_of_type_name(property.type_name);
    property.getter = p.getter;
    property.setter = p.setter;
    property.param = p.param;
    // Plain means the plug-in named the standard accessor as its getter; its getter and setter
    // fields are reworked below.
    property.plain = p.getter == REALstandardAccessor;
    if (property.name.empty()) {
      Log("Plug-in property without a name skipped in " + owner);
      continue;
    }
    // For example, with a data size of 12 a param of 8 passes (8 + 4 = 12), and a param of 9 is
    // skipped. Extensions and shared properties are read with a data size of 0, so a plain one is
    // always skipped there.
    if (property.plain) {
      // The host reads and writes a 32-bit field there; it must lie in the data.
      bool inside = property.param >= 0 && static_cast<REALword>(property.param) + 4 <= data_size;
      if (property.kind != ValueKind::Integer || !inside ||
          (property.setter != nullptr && property.setter != REALstandardAccessor)) {
        Log("Plug-in property skipped: " + owner + "." + property.name);
        continue;
      }
      // Plain properties keep no getter. The setter stays the standard accessor if writable, or
      // nil if read-only, so later code tells them apart by the plain flag and param.
      property.getter = nullptr;
      property.setter = p.setter == REALstandardAccessor ? REALstandardAccessor : nullptr;
    } else if (property.getter == nullptr) {
      Log("Plug-in property without a getter skipped: " + owner + "." + property.name);
      continue;
    } else if (property.setter == REALstandardAccessor) {
      // A computed property has no field for the host to write.
      Log("Plug-in property skipped: " + owner + "." + property.name);
      continue;
    }
    out.push_back(std::move(property));
  }
}

template <typename Method>
void ReadMethods(const Method* table, REALsword count, const std::string& owner, std::vector<PluginMethod>& out) {
  if (table == nullptr || count <= 0) return;
  for (REALsword i = 0; i < count; ++i) {
    const Method& m = table[i];
    auto parsed = parse_declaration(Text(m.declaration));
    // A declaration that does not parse, or a missing function, drops only that method; the rest
    // of the table is still read.
    if (!parsed || m.function == nullptr) {
      Log("Plug-in method skipped in " + owner + ": " + Text(m.declaration));
      continue;
    }
    out.push_back(PluginMethod{Text(m.declaration), *parsed, m.function, m.setter});
  }
}

// Called with the registry locked.
template <typename Definition>
bool Read(Definition* d, PluginClass& pc) {
  Registry& r = table();
  // An extension has no data of its own, so the data size stays 0 even if the definition sets one.
  const REALword data_size = pc.extension ? 0 : d->dataSize;
  ReadProperties(d->properties, d->propertyCount, pc.name, pc.properties, data_size);
  ReadMethods(d->methods, d->methodCount, pc.name, pc.methods);
  ReadProperties(d->sharedProperties, d->sharedPropertyCount, pc.name, pc.shared_properties, 0);
  ReadMethods(d->sharedMethods, d->sharedMethodCount, pc.name, pc.shared_methods);
  if (d->constants != nullptr) {
    for (REALsword i = 0; i < d->constantCount; ++i) {
      std::string text = Text(d->constants[i].declaration);
      size_t eq = text.find('=');
      // The name runs to the first blank or '='. The value is what follows '=', trimmed of blanks
      // and tabs: "kX = 0" gives "kX" and "0", and text with no '=' gets an empty value.
      PluginConstant c{text, text.substr(0, text.find_first_of(" \t=")), ""};
      if (eq != std::string::npos) {
        std::string value = text.substr(eq + 1);
        size_t b = value.find_first_not_of(" \t");
        size_t e = value.find_last_not_of(" \t");
        c.value = b == std::string::npos ? "" : value.substr(b, e - b + 1);
      }
      pc.constants.push_back(std::move(c));
    }
  }
  if (d->events != nullptr) {
    for (REALsword i = 0; i < d->eventCount; ++i) {
      // An event whose declaration does not parse is still kept, with an empty Declaration, so
      // that event indexes and tokens stay aligned with the plug-in's table.
      auto parsed = parse_declaration(Text(d->events[i].declaration));
      auto event = std::make_unique<PluginEvent>();
      event->declaration = Text(d->events[i].declaration);
      event->parsed = parsed.value_or(Declaration{});
      event->index = static_cast<size_t>(i);
      event->owner = &pc;
      if (!parsed) Log("Plug-in event cannot be raised, its declaration is not understood: " + event->declaration);
      // The token is the event object's own address; the unique_ptr moved into pc.events keeps
      // that address fixed.
      auto token = reinterpret_cast<REALword>(event.get());
      r.tokens.insert(token);
      d->events[i].hostWord = token;
      pc.events.push_back(std::move(event));
    }
  }
  return true;
}

// Reads the definition in the form its word 0 names.
bool ReadDefinition(REALclassDefinition* d, PluginClass& pc) {
  pc.level = static_cast<int>(d->version);
  // A level-9 definition is read through the short layout, so its field offsets, hostWord
  // included, are those of the short copy.
  if (pc.level == 9) return Read(reinterpret_cast<REALclassDefinition9*>(d), pc);
  // Read itself always returns true: only the level decides whether the class is registered.
  if (pc.level >= 10 && pc.level <= 12) return Read(d, pc);
  Log("Plug-in class not registered, interface level " + std::to_string(d->version) + ": " + pc.name);
  return false;
}

// Only the constructor's frame is finished, and finish can throw, so an exception from a plug-in
// constructor reaches the caller of create. The destructor's frame is left unfinished.
void CallHook(REALproc hook, framework::Object& object, bool finish) {
  if (hook == nullptr) return;
  CallFrame frame;
  reinterpret_cast<void (*)(REALobject)>(hook)(to_handle(&object));
  if (finish) frame.finish();
}

void Register(REALclassDefinition* d, bool extension) {
  if (d == nullptr || d->name == nullptr || d->name[0] == '\0') {
    Log("Plug-in class without a name not registered");
    return;
  }
  // Built before the lock is taken; on any early return below it is freed, and nothing about it
  // has been recorded.
  auto pc = std::make_unique<PluginClass>();
  pc->name = d->name;
  pc->extension = extension;
  // Word 0 tells which form the rest of the record has; the first seven
  // words are the same in both.
  pc->constructor = d->constructor;
  pc->destructor = d->destructor;

  Registry& r = table();
  std::lock_guard lock(r.mutex);
  // A class whose superName is missing or empty gets Object as its superclass.
  const framework::ClassRecord* super = &framework::Object::class_record();
  if (extension) {
    pc->record = framework::find_class(pc->name);
    if (pc->record == nullptr) {
      Log("Plug-in class extension of an unknown class not registered: " + pc->name);
      return;
    }
  } else if (d->superName != nullptr && d->superName[0] != '\0') {
    super = framework::find_class(d->superName);
    if (super == nullptr) {
      Log("Plug-in class with an unknown superclass not registered: " + pc->name);
      return;
    }
  }
  // The definition is read only after the superclass or extended class is found, so a refused
  // class never writes event tokens back into the plug-in.
  if (!ReadDefinition(d, *pc)) return;

  if (!extension) {
    framework::ClassRecord& record = framework::define_class(pc->name, super, d->dataSize);
    // The procs are copied into the lambdas by value, so the hooks do not depend on pc or on the
    // definition's memory.
    REALproc constructor = pc->constructor;
    REALproc destructor = pc->destructor;
    record.set_constructor([constructor](framework::Object& o) { CallHook(constructor, o, true); });
    record.set_destructor([destructor](framework::Object& o) {
      CallHook(destructor, o, false);
      // Event connections are dropped after the plug-in destructor has run on the instance.
      disconnect_events(&o);
    });
    d->dataOffset = record.data_offset();
    pc->record = &record;
    r.by_record[&record] = pc.get();
    // Assigning over an existing entry makes the latest class of a name the one found, while the
    // earlier class stays alive in classes.
    r.by_name[normal_name(pc->name)] = pc.get();
  } else {
    // Extensions never enter by_name or by_record. They are kept per normalized name, in
    // registration order.
    r.extensions[normal_name(pc->name)].push_back(pc.get());
  }
  r.classes.push_back(std::move(pc));
}

}  // namespace

double host_version() { return table().version; }
void set_host_version(double version) { table().version = version; }

const PluginClass* find_plugin_class(std::string_view name) {
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  auto it = r.by_name.find(normal_name(name));
  return it == r.by_name.end() ? nullptr : it->second;
}

std::vector<const PluginClass*> extensions_of(std::string_view class_name) {
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  auto it = r.extensions.find(normal_name(class_name));
  if (it == r.extensions.end()) return {};
  return {it->second.begin(), it->second.end()};
}

const PluginMethod* find_global_method(std::string_view declaration) {
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  std::string normal = normal_declaration(declaration);
  // The latest registration of a declaration wins.
  for (auto it = r.globals.rbegin(); it != r.globals.rend(); ++it) {
    // Each stored declaration is normalized again on every lookup, so registering a different
    // spelling of the same declaration still replaces the earlier one.
    if (normal_declaration(it->declaration) == normal) return &*it;
  }
  return nullptr;
}

framework::Ref<framework::Object> new_instance(std::string_view class_name) {
  const framework::ClassRecord* record = nullptr;
  // The plug-in table is asked first; only a name it does not know falls back to framework classes
  // built by name.
  if (const PluginClass* pc = find_plugin_class(class_name)) {
    record = pc->record;
  } else {
    record = framework::find_class(class_name);
  }
  if (record == nullptr) return nullptr;
  return framework::Ref<framework::Object>::adopt(record->create());
}

void* plugin_data(framework::Object* instance) {
  if (instance == nullptr) return nullptr;
  // class_of walks up the superclasses. If plug-in class B names plug-in class A as its
  // superclass, a B instance gets B's data, found through B's record.
  const PluginClass* pc = registry::class_of(instance->object_class());
  return pc != nullptr ? instance->instance_data(*pc->record) : nullptr;
}

namespace registry {

const PluginClass* class_of(const framework::ClassRecord& record) {
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  for (const framework::ClassRecord* c = &record; c != nullptr; c = c->superclass()) {
    auto it = r.by_record.find(c);
    if (it != r.by_record.end()) return it->second;
  }
  return nullptr;
}

const PluginEvent* event_of_token(REALword token) {
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  // The word is cast only after it is found in tokens, so any other value yields nil.
  return r.tokens.count(token) != 0 ? reinterpret_cast<const PluginEvent*>(token) : nullptr;
}

}  // namespace registry

namespace services {

void RegisterPluginVersion(int32_t level) {
  // An out-of-range level is only logged here; refusal happens per class, in ReadDefinition.
  if (level < REALInterfaceLevelMin || level > REALInterfaceLevelMax) {
    Log("Plug-in announced an unknown interface level: " + std::to_string(level));
  }
}

double REALGetRBVersion() { return host_version(); }

void PluginRegisterClass(REALclassDefinition* definition) { Register(definition, false); }

void PluginRegisterClassExtension(REALclassDefinition* definition) { Register(definition, true); }

void PluginRegisterMethod(REALmethodDefinition* method) {
  if (method == nullptr) return;
  auto parsed = parse_declaration(Text(method->declaration));
  if (!parsed || method->function == nullptr) {
    Log("Plug-in method not registered: " + Text(method->declaration));
    return;
  }
  Registry& r = table();
  std::lock_guard lock(r.mutex);
  // Duplicates are appended rather than replaced; the reverse scan in find_global_method makes the
  // latest one win.
  r.globals.push_back(PluginMethod{Text(method->declaration), *parsed, method->function, method->setter});
}

// True, as in a built application.
REALboolean REALinRuntime() { return 1; }

}  // namespace services
}  // namespace pluginhost
