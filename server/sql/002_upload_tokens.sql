-- Uploads that cannot land late or twice. A note carries the token of its upload and the
-- last moment (the database's clock) its commit may replace it by the row; the row keeps
-- the token, so an upload whose commit answer was lost finds out whether it landed. A note
-- whose deadline is in the past is fenced: nothing commits it any more, and the sweep
-- deletes its files, then the note. Notes and rows of earlier versions have no token.
ALTER TABLE pending_uploads ADD COLUMN token text;
ALTER TABLE pending_uploads ADD COLUMN deadline timestamptz NOT NULL DEFAULT 'infinity';
ALTER TABLE levels ADD COLUMN upload_token text;
