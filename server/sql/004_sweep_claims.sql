-- A stale note is swept by one process at a time. The sweep claims it (its process's
-- random name in `sweeper`, the database's clock in `claimed`) in the statement that
-- fences it, skipping notes another process claimed lately; it deletes the note's files
-- only under its claim, renewed right before, and drops the note (giving the id back)
-- only if the claim is still its own. A claim left by a process that died is taken over
-- once it is older than any sweep of one note can take, so a sweeper that lost its claim
-- can no longer be deleting files of an upload that took the id again.
ALTER TABLE pending_uploads ADD COLUMN sweeper text;
ALTER TABLE pending_uploads ADD COLUMN claimed timestamptz;
