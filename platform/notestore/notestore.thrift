// The part of the note service's remote interface (version 1.21) that Vantrel uses.
// Field and argument ids follow the published interface, so this speaks to the real service.

namespace cpp edam

const i16 EDAM_VERSION_MAJOR = 1
const i16 EDAM_VERSION_MINOR = 21

const string EDAM_MIME_TYPE_GIF = "image/gif"
const string EDAM_MIME_TYPE_JPEG = "image/jpeg"
const string EDAM_MIME_TYPE_PNG = "image/png"

typedef i32 UserID
typedef string Guid
typedef i64 Timestamp

enum EDAMErrorCode {
  UNKNOWN = 1,
  BAD_DATA_FORMAT = 2,
  PERMISSION_DENIED = 3,
  INTERNAL_ERROR = 4,
  DATA_REQUIRED = 5,
  LIMIT_REACHED = 6,
  QUOTA_REACHED = 7,
  INVALID_AUTH = 8,
  AUTH_EXPIRED = 9,
  DATA_CONFLICT = 10,
  ENML_VALIDATION = 11,
  SHARD_UNAVAILABLE = 12,
  LEN_TOO_SHORT = 13,
  LEN_TOO_LONG = 14,
  TOO_FEW = 15,
  TOO_MANY = 16,
  UNSUPPORTED_OPERATION = 17
}

exception EDAMUserException {
  1: required EDAMErrorCode errorCode,
  2: optional string parameter
}

exception EDAMSystemException {
  1: required EDAMErrorCode errorCode,
  2: optional string message
}

exception EDAMNotFoundException {
  1: optional string identifier,
  2: optional string key
}

struct Data {
  1: optional binary bodyHash,
  2: optional i32 size,
  3: optional binary body
}

struct ResourceAttributes {
  1: optional string sourceURL,
  2: optional Timestamp timestamp,
  3: optional double latitude,
  4: optional double longitude,
  5: optional double altitude,
  6: optional string cameraMake,
  7: optional string cameraModel,
  8: optional bool clientWillIndex,
  9: optional string recoType,
  10: optional string fileName,
  11: optional bool attachment
}

struct Resource {
  1: optional Guid guid,
  2: optional Guid noteGuid,
  3: optional Data data,
  4: optional string mime,
  5: optional i16 width,
  6: optional i16 height,
  7: optional i16 duration,
  8: optional bool active,
  9: optional Data recognition,
  11: optional ResourceAttributes attributes,
  12: optional i32 updateSequenceNum,
  13: optional Data alternateData
}

struct Note {
  1: optional Guid guid,
  2: optional string title,
  3: optional string content,
  4: optional binary contentHash,
  5: optional i32 contentLength,
  6: optional Timestamp created,
  7: optional Timestamp updated,
  8: optional Timestamp deleted,
  9: optional bool active,
  10: optional i32 updateSequenceNum,
  11: optional string notebookGuid,
  12: optional list<Guid> tagGuids,
  13: optional list<Resource> resources,
  15: optional list<string> tagNames
}

struct Notebook {
  1: optional Guid guid,
  2: optional string name,
  5: optional i32 updateSequenceNum,
  6: optional bool defaultNotebook,
  7: optional Timestamp serviceCreated,
  8: optional Timestamp serviceUpdated,
  11: optional bool published,
  12: optional string stack
}

struct Tag {
  1: optional Guid guid,
  2: optional string name,
  3: optional Guid parentGuid,
  4: optional i32 updateSequenceNum
}

struct Accounting {
  1: optional i64 uploadLimit,
  2: optional Timestamp uploadLimitEnd,
  3: optional i64 uploadLimitNextMonth,
  4: optional i32 premiumServiceStatus
}

struct User {
  1: optional UserID id,
  2: optional string username,
  3: optional string email,
  4: optional string name,
  6: optional string timezone,
  7: optional i32 privilege,
  9: optional Timestamp created,
  10: optional Timestamp updated,
  11: optional Timestamp deleted,
  13: optional bool active,
  14: optional string shardId,
  16: optional Accounting accounting
}

struct PublicUserInfo {
  1: required UserID userId,
  2: required string shardId,
  3: optional i32 privilege,
  4: optional string username,
  5: optional string noteStoreUrl
}

struct AuthenticationResult {
  1: required Timestamp currentTime,
  2: required string authenticationToken,
  3: required Timestamp expiration,
  4: optional User user,
  5: optional PublicUserInfo publicUserInfo,
  6: optional string noteStoreUrl,
  7: optional string webApiUrlPrefix
}

struct PremiumInfo {
  1: required Timestamp currentTime,
  2: required bool premium,
  3: required bool premiumRecurring,
  4: optional Timestamp premiumExpirationDate,
  5: required bool premiumExtendable,
  6: required bool premiumPending,
  7: required bool premiumCancellationPending,
  8: required bool canPurchaseUploadAllowance,
  9: optional string sponsoredGroupName,
  10: optional i32 sponsoredGroupRole,
  11: optional string businessName,
  12: optional bool businessAdmin
}

struct NoteFilter {
  1: optional i32 order,
  2: optional bool ascending,
  3: optional string words,
  4: optional Guid notebookGuid,
  5: optional list<Guid> tagGuids,
  6: optional string timeZone,
  7: optional bool inactive
}

struct NoteList {
  1: required i32 startIndex,
  2: required i32 totalNotes,
  3: required list<Note> notes,
  4: optional list<string> stoppedWords,
  5: optional list<string> searchedWords,
  6: optional i32 updateCount
}

struct SyncState {
  1: required Timestamp currentTime,
  2: required Timestamp fullSyncBefore,
  3: required i32 updateCount,
  4: optional i64 uploaded
}

service UserStore {
  bool checkVersion(1: string clientName,
                    2: i16 edamVersionMajor = EDAM_VERSION_MAJOR,
                    3: i16 edamVersionMinor = EDAM_VERSION_MINOR),

  AuthenticationResult authenticate(1: string username, 2: string password,
                                    3: string consumerKey, 4: string consumerSecret)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  User getUser(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  PremiumInfo getPremiumInfo(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException)
}

service NoteStore {
  SyncState getSyncState(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  list<Notebook> listNotebooks(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  Notebook createNotebook(1: string authenticationToken, 2: Notebook notebook)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  list<Tag> listTags(1: string authenticationToken)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException),

  Tag createTag(1: string authenticationToken, 2: Tag tag)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  i32 updateTag(1: string authenticationToken, 2: Tag tag)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  i32 expungeTag(1: string authenticationToken, 2: Guid guid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  NoteList findNotes(1: string authenticationToken, 2: NoteFilter filter,
                     3: i32 offset, 4: i32 maxNotes)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  Note getNote(1: string authenticationToken, 2: Guid guid, 3: bool withContent,
               4: bool withResourcesData, 5: bool withResourcesRecognition,
               6: bool withResourcesAlternateData)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  string getNoteContent(1: string authenticationToken, 2: Guid guid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  list<string> getNoteTagNames(1: string authenticationToken, 2: Guid guid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  Note createNote(1: string authenticationToken, 2: Note note)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  Note updateNote(1: string authenticationToken, 2: Note note)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException),

  i32 deleteNote(1: string authenticationToken, 2: Guid guid)
    throws (1: EDAMUserException userException, 2: EDAMSystemException systemException,
            3: EDAMNotFoundException notFoundException)
}
