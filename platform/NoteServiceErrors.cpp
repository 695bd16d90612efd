#include "NoteServiceErrors.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "notestore_types.h"

std::string noteServiceExceptionName(const std::exception& e)
{
    if (dynamic_cast<const edam::EDAMUserException*>(&e)) return "EDAMUserException";
    if (dynamic_cast<const edam::EDAMSystemException*>(&e)) return "EDAMSystemException";
    if (dynamic_cast<const edam::EDAMNotFoundException*>(&e)) return "EDAMNotFoundException";
    if (dynamic_cast<const apache::thrift::transport::TTransportException*>(&e)) return "TTransportException";
    if (dynamic_cast<const apache::thrift::protocol::TProtocolException*>(&e)) return "TProtocolException";
    if (dynamic_cast<const apache::thrift::TApplicationException*>(&e)) return "TApplicationException";
    if (dynamic_cast<const apache::thrift::TException*>(&e)) return "TException";
    return "std::exception";
}

std::string noteServiceExceptionReason(const std::exception& e)
{
    if (auto* u = dynamic_cast<const edam::EDAMUserException*>(&e))
        return "errorCode " + std::to_string(u->errorCode) + (u->__isset.parameter ? " parameter " + u->parameter : "");
    if (auto* s = dynamic_cast<const edam::EDAMSystemException*>(&e))
        return "errorCode " + std::to_string(s->errorCode) + (s->__isset.message ? " message " + s->message : "");
    if (auto* n = dynamic_cast<const edam::EDAMNotFoundException*>(&e))
        return (n->__isset.identifier ? "identifier " + n->identifier : std::string("identifier unknown")) +
               (n->__isset.key ? " key " + n->key : "");
    return e.what();
}
