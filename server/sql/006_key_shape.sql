-- The shape of a row's and a note's keys, held by the database: one under keys of its own
-- ("levels/<id>/<token>.zip") has its upload's token, 32 lowercase hex digits as every
-- process makes them, so no row can name keys that are not its own upload's, nor fall back
-- to the files at its bare id. Every row and note a server wrote holds it: versions before
-- 005 wrote none under such keys (005 marked theirs false), and every one since writes each
-- with its token. One made by hand that breaks it stops this migration with the
-- constraint's name, and the schema stays as it was.
ALTER TABLE levels ADD CONSTRAINT levels_token_keys_name_the_token
  CHECK (NOT token_keys OR coalesce(upload_token ~ '^[0-9a-f]{32}$', false));
ALTER TABLE pending_uploads ADD CONSTRAINT pending_uploads_token_keys_name_the_token
  CHECK (NOT token_keys OR coalesce(token ~ '^[0-9a-f]{32}$', false));
